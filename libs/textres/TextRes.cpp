#include "textres/TextRes.h"

#include "platform/FileSystem.h"

namespace {

CTextRes* g_pTextRes = nullptr;
CString g_strLangDirOverride;

} // namespace

CTextRes* CTextRes::GetInstance() {
    if (!g_pTextRes)
        g_pTextRes = new CTextRes(); // lives as long as the process: texts are asked for until its very end
    return g_pTextRes;
}

void CTextRes::SetLangDir(const CString& strDir) {
    CString dir = strDir;
    if (!dir.IsEmpty() && dir.Right(1) != u"/")
        dir += u"/";
    if (dir == g_strLangDirOverride)
        return;
    g_strLangDirOverride = dir;
    CTextRes* self = GetInstance();
    std::lock_guard<std::mutex> guard(self->m_lock);
    // Tables already read are read again in place: the interface language keeps a pointer to its table.
    for (int type = LANG_TYPE_GB; type <= LANG_TYPE_EN; ++type)
        if (self->m_tables[type])
            self->m_tables[type]->Load(TablePath(type));
}

CString CTextRes::TablePath(int nLangType) {
    const CString file = CLangTable::FileName(nLangType);
    return g_strLangDirOverride.IsEmpty() ? GetProgramDir() + file
                                          : g_strLangDirOverride + file.Mid(file.Find(u'/') + 1);
}

const CLangTable* CTextRes::TableLocked(int nLangType) {
    if (nLangType < LANG_TYPE_GB || nLangType > LANG_TYPE_EN)
        return nullptr;
    std::unique_ptr<CLangTable>& table = m_tables[nLangType];
    if (!table) {
        table = std::make_unique<CLangTable>();
        table->Load(TablePath(nLangType));
    }
    return table.get();
}

const CLangTable* CTextRes::GetTable(int nLangType) {
    std::lock_guard<std::mutex> guard(m_lock);
    return TableLocked(nLangType);
}

CString CTextRes::LoadStringW(UINT nID, int nFlag) {
    std::lock_guard<std::mutex> guard(m_lock);
    const CLangTable* table = TableLocked(m_nLangType);
    return table ? table->GetString(nID) : CString();
}

void CTextRes::SetLangType(int nLangType) {
    if (nLangType < LANG_TYPE_GB || nLangType > LANG_TYPE_EN)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_nLangType = nLangType;
}

int CTextRes::GetLangType() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nLangType;
}
