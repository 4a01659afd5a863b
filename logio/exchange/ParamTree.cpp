/*
 * Reads the parameter tree file through CMarkupMSXML and turns it into tree-control items or name
 * lists. Every walk goes through ForEachChild, which steps into the current element and back out,
 * so recursive visitors find the positions as they left them. Node kinds come from the type
 * attribute through GetParamNodeKind. Each builder then decides, per kind, whether an element is
 * shown, dissolved into its parent or skipped.
 */
#include "logio/exchange/ParamTree.h"

#include <functional>

#include "logio/res/ToolResources.h"
#include "platform/Module.h"
#include "platform/ui/ImageList.h"

namespace {

// Pixel width and height of each image cut from the strip.
constexpr int kImageSize = 16;

// Visits the elements below the main element of xml; the positions are
// back on that element afterwards.
void ForEachChild(CMarkupMSXML& xml, const std::function<void()>& visit) {
    // An element without children leaves the positions untouched.
    if (!xml.IntoElem()) return;
    while (xml.FindElem()) visit();
    xml.OutOfElem();
}

void AddNode(CMarkupMSXML& xml, CTreeCtrl& tree, HTREEITEM parent) {
    const ParamNodeKindEnum kind = GetParamNodeKind(xml.GetAttrib("type"));
    // Event and producer subtrees are dropped whole, children included.
    if (kind == PARAMNODE_EVENTSROOT || kind == PARAMNODE_PRODUCERROOT) return;
    HTREEITEM item = parent;
    // Protocols are shown by their value attribute. Stream elements get no item of their own, so
    // their children hang on parent. All other elements are shown by tag name, with the parameter
    // image only for PARAMITEM.
    if (kind == PARAMNODE_PROTOCOL) {
        item = tree.InsertItem(xml.GetAttrib("value"), PARAMIMAGE_PROTOCOL, PARAMIMAGE_PROTOCOL,
                               parent, TVI_LAST);
    } else if (kind != PARAMNODE_STREAM) {
        const int image = kind == PARAMNODE_PARAMITEM ? PARAMIMAGE_PARAM : PARAMIMAGE_GROUP;
        item = tree.InsertItem(xml.GetTagName(), image, image, parent, TVI_LAST);
    }
    // Recurses with item, which is still parent for a stream element.
    ForEachChild(xml, [&] { AddNode(xml, tree, item); });
}

// Tag names of the PARAMITEM children of the main element.
void AddItemNames(CMarkupMSXML& xml, std::vector<CString>& names) {
    ForEachChild(xml, [&] {
        // Only one level is searched; items nested deeper are not collected.
        if (GetParamNodeKind(xml.GetAttrib("type")) == PARAMNODE_PARAMITEM)
            names.push_back(xml.GetTagName());
    });
}

// Tag names of the PARAMITEM elements at any depth below the main element.
void AddItemNamesBelow(CMarkupMSXML& xml, std::vector<CString>& names) {
    // Recursion stops at a PARAMITEM, so items nested below an item are not collected.
    ForEachChild(xml, [&] {
        if (GetParamNodeKind(xml.GetAttrib("type")) == PARAMNODE_PARAMITEM)
            names.push_back(xml.GetTagName());
        else
            AddItemNamesBelow(xml, names);
    });
}

}  // namespace

CString GetParamTreePath() { return platform::GetConfigDirectory() + "Orrery.xml"; }

bool LoadParamTree(CMarkupMSXML& xml) { return xml.Load(GetParamTreePath()); }

// Exact comparison against the listed types. An empty or unknown type falls back to
// PARAMNODE_GROUP.
ParamNodeKindEnum GetParamNodeKind(const CString& type) {
    static const struct {
        const char* type;
        ParamNodeKindEnum kind;
    } kKinds[] = {
        {"ORRERYPROTOCOL", PARAMNODE_PROTOCOL},         {"ORRERYSTREAM", PARAMNODE_STREAM},
        {"ORRERYPARAMROOT", PARAMNODE_PARAMROOT},       {"ORRERYPARAMTYPE", PARAMNODE_PARAMTYPE},
        {"ORRERYPARAMITEM", PARAMNODE_PARAMITEM},       {"ORRERYEVENTSROOT", PARAMNODE_EVENTSROOT},
        {"ORRERYPRODUCERROOT", PARAMNODE_PRODUCERROOT},
    };
    for (const auto& k : kKinds)
        if (type == k.type) return k.kind;
    return PARAMNODE_GROUP;
}

void BuildParamTree(CMarkupMSXML& xml, CTreeCtrl& tree, HTREEITEM parent) {
    xml.ResetPos();
    // A document without any element adds nothing to the tree.
    if (!xml.FindElem()) return;
    // The document element is a stream level: its children are the top level.
    AddNode(xml, tree, parent);
    // Only the items directly under parent are expanded, not deeper levels.
    for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
        tree.Expand(item, TVE_EXPAND);
}

void CreateParamTreeImages(CImageList& images) {
    // Starts with room for 0 images and grows by 1. Adding the strip splits it into 16-pixel
    // images.
    images.Create(kImageSize, kImageSize, ILC_COLOR32 | ILC_MASK, 0, 1);
    images.Add(IDB_ICON_STRIP);
}

void ReadProtocolNameLists(CMarkupMSXML& xml, std::vector<CString>& independent,
                           std::vector<CString>& gsm) {
    // Both lists are emptied first, so they stay empty when the document has no element.
    independent.clear();
    gsm.clear();
    xml.ResetPos();
    if (!xml.FindElem()) return;
    ForEachChild(xml, [&] {
        const CString tag = xml.GetTagName();
        if (tag == "Independent") {
            // Under Independent only PARAMTYPE children are opened, and only their direct
            // PARAMITEM children are taken.
            ForEachChild(xml, [&] {
                if (GetParamNodeKind(xml.GetAttrib("type")) == PARAMNODE_PARAMTYPE)
                    AddItemNames(xml, independent);
            });
        } else if (tag == "PROTOCOL" && xml.GetAttrib("value") == "GSM") {
            ForEachChild(xml, [&] {
                // Each PARAMROOT under the GSM protocol adds its direct PARAMITEMs and those of
                // its PARAMTYPE children, in document order.
                if (GetParamNodeKind(xml.GetAttrib("type")) != PARAMNODE_PARAMROOT) return;
                ForEachChild(xml, [&] {
                    const ParamNodeKindEnum kind = GetParamNodeKind(xml.GetAttrib("type"));
                    if (kind == PARAMNODE_PARAMITEM)
                        gsm.push_back(xml.GetTagName());
                    else if (kind == PARAMNODE_PARAMTYPE)
                        AddItemNames(xml, gsm);
                });
            });
        }
    });
}

void ReadProtocolItemNames(CMarkupMSXML& xml, const CString& protocol,
                           std::vector<CString>& names) {
    names.clear();
    xml.ResetPos();
    if (!xml.FindElem()) return;
    // Every PROTOCOL child with a matching value appends its items. Two such elements therefore
    // contribute both their lists.
    ForEachChild(xml, [&] {
        if (xml.GetTagName() == "PROTOCOL" && xml.GetAttrib("value") == protocol)
            AddItemNamesBelow(xml, names);
    });
}
