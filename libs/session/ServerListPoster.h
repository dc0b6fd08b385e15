#pragma once

// The account server's server lists for the login window. A request runs on a worker thread of its own: it asks
// GET <base>/servers?account=<account>&env=demo|real&kind=<kind> and posts the UTF-8 reply to the window as a
// ServerListReply payload (an empty text when the request failed). Only http and https addresses are asked; the
// account travels percent-encoded. Any thread.

#include <string>

#include "platform/Messages.h"

// The reply as it arrived (at most kServerListReplyMax bytes are kept; a longer reply counts as failed).
struct ServerListReply {
    std::string text;
};

constexpr std::size_t kServerListReplyMax = 256 * 1024;

// Kinds of list.
constexpr int SERVER_LIST_KIND_TRADE = 0;
constexpr int SERVER_LIST_KIND_MARKET = 1;
constexpr int SERVER_LIST_KIND_ACCOUNT = 2;

// Starts the request; the message reaches hWnd when it is done (dropped when the window is gone by then). FALSE
// (nothing posted) for an address that is not http or https.
BOOL RequestServerList(const std::string& strBaseUrl, const std::string& strAccount, bool bDemo, int nKind, HWND hWnd,
                       UINT nMessage);
// The request's address (for the log and tests).
std::string ServerListUrl(const std::string& strBaseUrl, const std::string& strAccount, bool bDemo, int nKind);
