#pragma once

// Tool-bar resources of res/ ("toolbar" blocks, docs/resources.md): a tool bar's buttons as command ids in order,
// 0 for a separator. Its picture is the image resource of the same number, one frame of cx x cy pixels per button
// (separators have none).

#include "platform/Types.h"

struct ToolBarTemplate {
    UINT id;
    int cx, cy;
    const UINT* commands;
    int count;
};

// Null (and a log line) when the number is unknown.
const ToolBarTemplate* FindToolBarTemplate(UINT nIDResource);
