// libFuzzer target over the XML reader and editor. Built and run by fuzz-inputs.sh; not part of the normal build
// or test command.
//
// Each input is an XML file on disk: it is decoded and parsed, every element is visited with its name and an
// attribute, an attribute is set and an element appended; the entity coding must give back the text it coded.

#include "FuzzSupport.h"
#include "core/XmlDocument.h"
#include "platform/Encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const CString path = Utf8ToCString(fuzz::WriteInput("fuzz.xml", data, size));
    CString text, status;
    if (!XmlDocument::LoadFileText(path, text, status))
        return 0;
    XmlDocument doc;
    doc.ParseText(text);
    for (int i = 0; i < doc.GetEntryCount(); ++i) {
        doc.GetTagName(i);
        doc.Entry(i);
    }
    // A walk through the cursor: every element and its first children, by name and by any.
    for (int guard = 0; guard < 64 && doc.FindElement(); ++guard) {
        const CString name = doc.GetTagName(doc.GetCurElem());
        doc.FindElement(name.GetString());
        doc.GetAttribute(u"name");
        if (doc.FindChildElement()) {
            doc.GetAttribute(u"id");
            if (doc.EnterElem())
                doc.LeaveElem();
        }
    }
    doc.SetAttribute(u"fuzz", u"a<b & \"c\"");
    doc.AppendElement(u"added", u"x > y");
    XmlDocument again;
    again.ParseText(doc.GetText());

    fuzz::Check(XmlDocument::DecodeText(XmlDocument::EncodeText(text)) == text, "text coding round trip");
    fuzz::Check(XmlDocument::DecodeText(XmlDocument::EncodeText(text, XML_ENCODE_ATTRIBUTE)) == text,
                "attribute coding round trip");
    XmlDocument::DecodeText(text, static_cast<int>(size % 97));
    return 0;
}
