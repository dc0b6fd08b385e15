#pragma once

// CDrawLineStore: the drawn objects of one drawing file, held once for every layer that shows it. Two charts of one
// product and period (the two-chart layout opens them) draw from one list: what one draws, moves or erases is in the
// other at once, and the file is always the whole list. The store writes the file and tells every other layer
// holding it to map its objects again and repaint. A layer without a file (no account folder, no product yet) has
// a store of its own. Interface thread only.

#include <memory>
#include <vector>

#include "charts/drawing/DrawLineObject.h"
#include "platform/String.h"

class CDrawLayer;

using DrawLineList = std::vector<std::unique_ptr<CDrawLineObject>>;

class CDrawLineStore {
public:
    // The store of a file: the one the layers showing it hold, or read from the file when none does.
    static std::shared_ptr<CDrawLineStore> Open(const CString& path);
    // A store without a file, for one layer.
    static std::shared_ptr<CDrawLineStore> Private();
    // The open store of a file; null when no layer holds it.
    static std::shared_ptr<CDrawLineStore> Find(const CString& path);

    ~CDrawLineStore();
    CDrawLineStore(const CDrawLineStore&) = delete;
    CDrawLineStore& operator=(const CDrawLineStore&) = delete;

    DrawLineList& Objects() { return m_objects; }
    const CString& Path() const { return m_strPath; }

    void Attach(CDrawLayer* pLayer);
    void Detach(CDrawLayer* pLayer);
    int LayerCount() const { return static_cast<int>(m_layers.size()); }
    // Writes the whole list to the file (nothing without one) and has every layer but pFrom map and repaint.
    void Save(CDrawLayer* pFrom);

private:
    explicit CDrawLineStore(const CString& path) : m_strPath(path) {}
    void Read();

    CString m_strPath;
    DrawLineList m_objects;
    std::vector<CDrawLayer*> m_layers;
    bool m_bRewriteBad = false; // the file loaded with faults: keep a copy before the first rewrite
};
