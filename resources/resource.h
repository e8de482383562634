// Resource ids of glyphrain.scr; ids only, shared by the resource script and the code.
#pragma once

#define IDD_CONFIG 101
#define IDB_GLYPH_SHEET 104
#define IDC_INVISIBLE 105
#define IDI_GLYPHRAIN 106
#define IDS_DESCRIPTION 1

#define IDC_MESSAGE_COMBO 1003
#define IDC_CLEAR 1004
#define IDC_ADD 1005
#define IDC_PREVIEW_FRAME 1008
#define IDC_PREVIEW 1009
#define IDC_ALWAYS_PREVIEW 1013
#define IDC_RANDOMIZE 1014
#define IDC_RAIN_SPEED 1015
#define IDC_DENSITY 1016
#define IDC_MESSAGE_SPEED 1017
#define IDC_FONT_SIZE 1018
#define IDC_BOLD 1019
#define IDC_FONT_NAME 1020
#define IDC_MESSAGE_GROUP 1021
