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
