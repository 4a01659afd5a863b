// The parameter tree file, Config/Orrery.xml: where it lies, the node kinds
// its elements carry, the generic tree every parameter picker shows, and the
// protocol name lists of the text importer. logio only reads the file.
#pragma once

#include <stdexcept>
#include <vector>

#include "logio/host/MarkupMSXML.h"
#include "platform/CString.h"
#include "platform/ui/TreeCtrl.h"

class CImageList;

// Node kinds, from an element's "type" attribute.
enum ParamNodeKindEnum {
    PARAMNODE_GROUP = 0,  // no type, or one not listed below
    PARAMNODE_PROTOCOL,
    PARAMNODE_STREAM,
    PARAMNODE_PARAMROOT,
    PARAMNODE_PARAMTYPE,
    PARAMNODE_PARAMITEM,
    PARAMNODE_EVENTSROOT,
    PARAMNODE_PRODUCERROOT,
};

// Images of the parameter trees' image list (bitmap 9000), the same for the
// normal and the selected state.
enum ParamTreeImageEnum {
    PARAMIMAGE_PROTOCOL = 0,
    PARAMIMAGE_GROUP = 1,
    PARAMIMAGE_PARAM = 2,
    PARAMIMAGE_LOGFILE = 3,
    PARAMIMAGE_STREAM = 4,
    PARAMIMAGE_LOGROOT = 5,
};

// A load failure of the tree file, carrying the text the user was shown.
class CParamTreeError : public std::runtime_error {
public:
    explicit CParamTreeError(const CString& text) : std::runtime_error(text.GetString()) {}
};

// The tree file's path, built afresh on every call: Config/Orrery.xml in the
// folder above the executable's folder.
CString GetParamTreePath();

// Loads the tree file into xml; false when it is missing or not well-formed.
bool LoadParamTree(CMarkupMSXML& xml);

ParamNodeKindEnum GetParamNodeKind(const CString& type);

// The generic tree: every element below the document element under parent,
// stream levels dissolved into their parent, event and producer subtrees
// left out; top-level items are expanded. The xml positions are reset.
void BuildParamTree(CMarkupMSXML& xml, CTreeCtrl& tree, HTREEITEM parent = TVI_ROOT);

// The image list of the parameter trees: 16 by 16 images of bitmap 9000.
void CreateParamTreeImages(CImageList& images);

// The protocol name lists of the text importer: the protocol-independent IE
// names (under Independent) and the GSM IE names (under the PROTOCOL element
// whose value is "GSM"), in document order.
void ReadProtocolNameLists(CMarkupMSXML& xml, std::vector<CString>& independent,
                           std::vector<CString>& gsm);
// The IE names at any depth below the PROTOCOL element of that value ("LTE"),
// in document order.
void ReadProtocolItemNames(CMarkupMSXML& xml, const CString& protocol,
                           std::vector<CString>& names);
