#pragma once

// The indicator and formula entries of the chart menus (the chart hosts' own menus and the main menu's chart
// pop-up), built from the bar store's formula list under its lock. Interface thread only.

#include <vector>

#include "platform/Menu.h"
#include "platform/String.h"

// Makes the entry at nPos of pMenu a pop-up titled strCaption: with bMain the definitions drawn over the price pane
// (commands 41000 + n); with bGroups one pop-up per formula group of the definitions not drawn over it
// (43000 + n); else the definitions that may take a sub-pane: those also drawn over the price pane (42000 + n), a
// separator, those drawn only in a sub-pane (42500 + n). n counts the items of one build from 0. Items read
// "name    description", the description in the interface's language (LoadStoreWord), as are the groups. With a name
// list only the definitions it names and the user's own (usable on every chart) are listed. The support and resistance
// group is greyed. A missing entry is appended.
void BuildIndicatorMenu(CMenu* pMenu, int nPos, int bMain, int bGroups, const CString& strCaption,
                        const std::vector<CString>* pNames);
// Makes the entry at nPos of pMenu a pop-up titled strCaption of the definitions whose type is 0 (made by the user;
// commands 45000 + n), greyed when there is none.
void BuildFormulaMenu(CMenu* pMenu, int nPos, const CString& strCaption);
// A menu takes "&" for its mnemonic mark: the text with each "&" doubled, so that a name such as "W&R" keeps it.
CString MenuItemText(CString text);
// The entry at nPos of pMenu becomes the pop-up (which pMenu then owns); a missing entry is appended.
void PlaceMenuPopup(CMenu* pMenu, int nPos, CMenu& popup, const CString& strCaption);
