/*
 * Holds one process-wide hook table, replaced whole and read by reference.
 */
#include "core/CoreHooks.h"

namespace {
CoreHooks g_hooks;
} // namespace

void SetCoreHooks(const CoreHooks& hooks) {
    g_hooks = hooks;
}

const CoreHooks& GetCoreHooks() {
    return g_hooks;
}
