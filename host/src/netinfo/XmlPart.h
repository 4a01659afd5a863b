// What the workbook reader does with the elements and texts of one XML part,
// whichever parser feeds it.
#pragma once

#include "platform/CString.h"

namespace netinfo {

class XmlPart {
public:
    virtual ~XmlPart() = default;
    virtual void Start(const char* name, const char** atts) = 0;
    virtual void End(const char* name) = 0;
    virtual void Text(const char*, int) {}

    // A handler sets failure to stop with an error, or done to stop early.
    CString failure;
    bool done = false;
};

}  // namespace netinfo
