// Arrays of the data store (one value per timeslot, neighbour or carrier)
// that the IE import selection shows once under a base name: the rules that
// recognise them in the parameter tree and name the array's first element,
// by which the importer knows the array.
#pragma once

#include "platform/CString.h"

struct ImportArrayMatch {
    CString base;     // the name the tree shows
    CString element;  // the array's first element
};

// Matches a node name against the rules in their order; the first that
// matches wins. Most rules match a name containing the base name, some only
// the base name itself (short names such as SF or DDI would match too much).
bool MatchImportArray(const CString& nodeName, ImportArrayMatch& match);

// The number of rules, for the table's own checks.
int ImportArrayRuleCount();
