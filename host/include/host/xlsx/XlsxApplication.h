// The reference host's spreadsheet application: one in-process instance at a
// time, reached through the wrappers of logio/host/ExcelWrappers.h.
#pragma once

namespace hostxlsx {

// How the application answers: tests and hosts without spreadsheet support
// choose the failing ones.
enum class ApplicationState {
    Available,      // registered and startable
    NotRegistered,  // no class for the program identifier
    CannotStart,    // registered, but a new instance cannot be created
    Broken,         // every call of the application fails
};

void SetApplicationState(ApplicationState state);
ApplicationState GetApplicationState();

}  // namespace hostxlsx
