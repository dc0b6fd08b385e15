#include "charts/drawing/DrawLineStore.h"

#include <algorithm>
#include <map>

#include "charts/drawing/DrawLayer.h"
#include "charts/drawing/DrawLineFile.h"
#include "core/LogWriter.h"
#include "platform/FileSystem.h"

namespace {

// The open stores by file path. A store leaves the map when its last layer lets it go.
std::map<CString, std::weak_ptr<CDrawLineStore>>& OpenStores() {
    static std::map<CString, std::weak_ptr<CDrawLineStore>> stores;
    return stores;
}

// Equal as the file holds them: a restored object is compared with one read back from the file, whose numbers
// kept only the file's decimals.
bool SameDrawnObject(const CDrawLineObject& a, const CDrawLineObject& b) {
    const auto same = [](const DrawLineAnchor& x, const DrawLineAnchor& y) {
        return x.dwTime == y.dwTime && SameInDrawLineFile(x.dOffset, y.dOffset) &&
               SameInDrawLineFile(x.fPrice, y.fPrice);
    };
    return a.m_nToolType == b.m_nToolType && same(a.m_begin, b.m_begin) && same(a.m_end, b.m_end) &&
           a.m_clr2 == b.m_clr2 && a.m_strText == b.m_strText;
}

} // namespace

std::shared_ptr<CDrawLineStore> CDrawLineStore::Find(const CString& path) {
    if (path.IsEmpty())
        return nullptr;
    auto& stores = OpenStores();
    const auto it = stores.find(path);
    return it == stores.end() ? nullptr : it->second.lock();
}

std::shared_ptr<CDrawLineStore> CDrawLineStore::Open(const CString& path) {
    if (path.IsEmpty())
        return Private();
    if (auto open = Find(path))
        return open;
    std::shared_ptr<CDrawLineStore> store(new CDrawLineStore(path));
    store->Read();
    OpenStores()[path] = store;
    return store;
}

std::shared_ptr<CDrawLineStore> CDrawLineStore::Private() {
    return std::shared_ptr<CDrawLineStore>(new CDrawLineStore(CString()));
}

std::shared_ptr<CDrawLineStore> CDrawLineStore::Adopt(const CString& path, std::shared_ptr<CDrawLineStore> pPrivate) {
    if (path.IsEmpty())
        return pPrivate;
    if (auto open = Find(path)) {
        for (auto& o : pPrivate->m_objects) {
            const bool held = std::any_of(open->m_objects.begin(), open->m_objects.end(),
                                          [&](const auto& h) { return SameDrawnObject(*h, *o); });
            if (!held)
                open->m_objects.push_back(std::move(o));
        }
        return open;
    }
    pPrivate->m_strPath = path;
    OpenStores()[path] = pPrivate;
    return pPrivate;
}

CDrawLineStore::~CDrawLineStore() {
    if (m_strPath.IsEmpty())
        return;
    auto& stores = OpenStores();
    const auto it = stores.find(m_strPath);
    // Only this store's entry: a store opened again for the path since then is left alone.
    if (it != stores.end() && it->second.expired())
        stores.erase(it);
}

void CDrawLineStore::Attach(CDrawLayer* pLayer) {
    if (std::find(m_layers.begin(), m_layers.end(), pLayer) == m_layers.end())
        m_layers.push_back(pLayer);
}

void CDrawLineStore::Detach(CDrawLayer* pLayer) {
    m_layers.erase(std::remove(m_layers.begin(), m_layers.end(), pLayer), m_layers.end());
}

void CDrawLineStore::Read() {
    DrawLineReadReport report;
    ReadDrawLineFile(m_strPath, m_objects, report);
    if (report.nErrors > 0) {
        WriteLog(2, u"drawn objects: %s has %d faults (first: %s); what could be read is kept", m_strPath,
                 report.nErrors, report.strFirst);
        m_bRewriteBad = true;
    }
}

void CDrawLineStore::Save(CDrawLayer* pFrom) {
    if (!m_strPath.IsEmpty()) {
        // A file that loaded with faults is kept beside itself before it is first written over.
        if (m_bRewriteBad) {
            m_bRewriteBad = false;
            if (PathFileExists(m_strPath) && !CopyFile(m_strPath, m_strPath + u".bad", FALSE))
                WriteLog(2, u"drawn objects: %s could not be copied aside", m_strPath);
        }
        if (!WriteDrawLineFile(m_strPath, FormatDrawLines(m_objects)))
            WriteLog(2, u"drawn objects: %s could not be written", m_strPath);
    }
    // A copy: a layer told of the change may let the store go.
    const std::vector<CDrawLayer*> others = m_layers;
    for (CDrawLayer* layer : others)
        if (layer != pFrom)
            layer->OnStoreChanged();
}
