#pragma once

// IDragMoveCellHander: the receiver of row drags out of a grid (or a tile host). The quote report view
// implements it and lends it to the widgets that see the mouse. Coordinates are screen coordinates.

#include "platform/Messages.h"
#include "platform/Types.h"

class IDragMoveCellHander {
public:
    virtual ~IDragMoveCellHander() = default;
    // A press on a draggable row; the grab offsets are the press point minus the row area's top-left.
    virtual int BeginCellDrag(int x, int y, int nGrabX, int nGrabY) = 0;
    // A move while dragging, with the dragged area's rectangle; non-zero: the drag owns this move.
    virtual int UpdateCellDrag(int x, int y, int left, int top, int right, int bottom) = 0;
    // The release or the loss of the capture; ends the drag.
    virtual int MoveCellDrag(int x, int y, int bCancel) = 0;
    // Non-zero between a press and the end of the drag.
    virtual int IsCellDragging() = 0;
    // The carried picture has arrived on a drop target.
    virtual int DropCell(HWND hTarget) = 0;
};
