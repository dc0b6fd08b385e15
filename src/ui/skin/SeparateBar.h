#pragma once

// CSeparateBar: an inner node of the main view's layout tree. It splits its area in two along one direction at
// a ratio, with a bar of a given thickness between the children, answers the tree's questions (hit test,
// search, activation, showing) and writes itself into a saved layout as a 40-byte split record.
//
// Directions: 0 side by side, first child on the right; 2 side by side, first child on the left; 1 stacked,
// first child on top; 3 stacked, first child at the bottom. Even directions divide the width, odd ones the
// height. The node owns both children. Interface thread only.

#include <cstddef>
#include <memory>

#include "platform/Types.h"
#include "ui/skin/TreeNode.h"

// The stored split record: 40 bytes, little-endian, written after a tag byte 0 in a saved layout.
struct SplitRecord {
    static constexpr int kSize = 40;

    int nIndex = 0; // pre-order number of the split in the saved tree
    RECT rect{};    // the split's area
    int nDirection = 0;
    double dRatio = 0.0;
    int nFirstIndex = 0; // pre-order numbers of the two children
    int nSecondIndex = 0;

    // Writes the 40 bytes field by field.
    void Write(BYTE* pOut) const;
    // Reads a record from nSize bytes; FALSE (the record untouched) when fewer than 40 bytes are given or the
    // direction is not 0..3.
    BOOL Read(const BYTE* pIn, std::size_t nSize);
};

class CSeparateBar : public ITreeNode {
public:
    static constexpr double kMinRatio = 0.01;
    static constexpr BYTE kSplitTag = 0;

    // Takes ownership of both children, makes itself their parent and lays itself out.
    CSeparateBar(const RECT& rect, int nDirection, ITreeNode* pFirst, ITreeNode* pSecond, ITreeNode* pParent,
                 int nThickness, double dRatio);
    // Destroys a leaf child's window before deleting the child.
    ~CSeparateBar() override;

    int IsLeaf() override { return 0; }
    void RecalcLayout() override;
    int Show(int nCmdShow) override;
    int GetSaveSize() override;
    int Save(BYTE* pBuffer, int& nIndex) override;
    int ActivateFirst() override;
    ITreeNode* HitTest(int x, int y) override;
    ITreeNode* Find(ITreeNode* pNode) override;
    // A record with the area, direction and ratio (the indices are Save's).
    virtual std::unique_ptr<SplitRecord> MakeSplitRecord();

    // A new ratio after the user dropped the bar (never below 0.01); with bUpdate set a fixed width of one
    // child follows it. The caller lays the tree out afterwards.
    void SetRatio(double dRatio, BOOL bUpdate);

    RECT m_rcBar{}; // the strip between the children
    int m_nDirection = 0;
    double m_dRatio = 0.5;
    int m_nThickness = 0;
    ITreeNode* m_pFirst = nullptr;  // owned
    ITreeNode* m_pSecond = nullptr; // owned
};
