#pragma once

// CClientConfig: the read side of the client feature file config/qdclt.ini (pictures, captions, feature switches,
// values, quote categories, skins, phone-login texts) and of the web-address, tool-bar and trade-list sections of
// the environment server file. Values are asked for by a 1-based item number that maps to a fixed key and
// default; a number outside the table gives a fixed fallback without reading the file. Every getter reads the
// file at each call, except the company mode and the two product codes, which are cached once read.
//
// User-interface thread only.

#include <list>
#include <map>

#include "platform/String.h"

// Items of [CONFIGVALUE] that other code names.
constexpr int CLIENT_CONFIG_COMPANY_MODE = 1;
constexpr int CLIENT_CONFIG_LOGIN_COMPANYID = 5;
constexpr int CLIENT_CONFIG_GMT_TIMEZONE = 11;
// Item of [FUNCCTL]: only simplified Chinese is offered.
constexpr int CLIENT_FUNCCTL_ONLYCHSIMPLE = 10;

class CClientConfig {
public:
    static CClientConfig* GetInstance();
    // The application's exit.
    static void DeleteInstance();
    virtual ~CClientConfig();

    CString GetIniString(const char16_t* section, const char16_t* key, const char16_t* def) const;
    int GetIniInt(const char16_t* section, const char16_t* key, int def) const;

    CString GetPicture(int item) const;
    CString GetText(int item) const;
    bool GetFuncCtl(int item) const;
    bool IsUSpreadFloat() const;
    bool IsNewLoginBackground() const;
    int GetConfigInt(int item);
    CString GetConfigString(int item);

    CString GetBlockName(int n) const;
    CString GetSelectBlockName(int n) const;
    CString GetBlockNameById(int id) const;

    CString GetSkinDir() const;
    void GetSkinEntry(int n, CString& displayName, CString& fileName, CString& ini) const;

    int GetPhoneEnvType() const;
    CString GetPhoneAddInfoUrl() const;

    void GetRegDemoTexts(CString& first, CString& second) const;
    void GetRegRealTexts(CString& first, CString& second) const;
    void GetRegPwdTexts(CString& first, CString& second) const;

    // Environment server file.
    CString GetUrl(int item) const;
    CString GetUrlString(const char16_t* key) const;
    CString GetToolbarButtonName(int n) const;
    CString GetToolbarButtonNameW(int n) const;
    CString GetToolbarButtonNameT(int n) const; // the traditional-Chinese caption, empty when the file has none
    CString GetToolbarImageBlack(int n) const;
    CString GetToolbarImageWhite(int n) const;
    int FindToolbarSlot() const;
    CString GetGoFrontImageBlack() const;
    CString GetGoFrontImageWhite() const;

    // URL language code: 3 -> [URL2], 1 -> [URL3], any other -> [URL]. Set from the interface language by the
    // trading module: 0 -> 2, 1 -> 3, 2 -> 1.
    int m_nUrlLang = 2;
    int m_nCompanyMode = 0;
    CString m_strCodeXauusd;
    CString m_strCodeXagusd;

private:
    CClientConfig() = default;
    CString FilePath() const;
    CString ImagePath(const CString& value) const;
    CString BlockName(const char16_t* section, int n) const;
};

CString GetExeDirectory();
CString GetServerIniString(const char16_t* section, const char16_t* key);
int GetServerIniInt(const char16_t* section, const char16_t* key);
bool IsLoginEnabled();

// Advertisement entries by position. The login window adds the account server's entry of its picture (position 1000,
// login/AdPictureFetch); a lookup of any other position leaves its outputs empty.
class AdPictureStore {
public:
    struct Entry {
        CString strLink;
        CString strText;
        CString strPicture;
    };

    static AdPictureStore& GetInstance();
    void GetLocalPicturePath(int position, int demo, CString& text, CString& link, CString& localPath);

    std::map<int, std::list<Entry>> m_mapShared;
    std::map<int, std::list<Entry>> m_mapDemo;
};
