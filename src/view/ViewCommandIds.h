/*
 * Fixes the numbers at compile time, so a sender and a handler built from different sources agree
 * on them. Each value here is distinct and must stay so, or one command would trigger another's
 * handler. Copy, cut and paste take their numbers from the ui namespace instead.
 */
#pragma once
// Command numbers that several of the view's sources send or handle.

#include "platform/ui/CommandIds.h"

#include <cstdint>

constexpr unsigned ID_EDIT_DELETE = 32785;
constexpr unsigned ID_EDIT_IN_PLACE = 32801;
constexpr unsigned ID_SELECT_ALL = 32795;
constexpr unsigned ID_SELECT_NONE = 32796;
constexpr unsigned ID_ALIGN_CENTRE = 32865;
constexpr unsigned ID_ALIGN_JUSTIFY = 32868;
constexpr unsigned ID_ALIGN_LEFT = 32869;
constexpr unsigned ID_ALIGN_RIGHT = 32871;
constexpr unsigned ID_VERTICAL = 32872;
constexpr unsigned ID_TEXT_SETTINGS = 32874;
constexpr unsigned ID_HORIZONTAL = 32875;
constexpr unsigned ID_BLOCK_EDIT = 32880;
constexpr unsigned ID_ZOOM_FIRST = 32924;
constexpr unsigned ID_POINT_EDIT = 32934;
constexpr unsigned ID_SHEET_VIEW = 32939;
constexpr unsigned ID_SET_AS_DEFAULT = 33026;
constexpr uint32_t IDS_GROUP_FAILED = 42041;

using ui::ID_EDIT_COPY;
using ui::ID_EDIT_CUT;
using ui::ID_EDIT_PASTE;
