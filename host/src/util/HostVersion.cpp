/*
 * Returns the host's version as a fixed string literal.
 */
#include "host/util/HostVersion.h"

const char* HostVersion() { return "0.1.0"; }
