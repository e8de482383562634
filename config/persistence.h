// Settings and messages kept in the current user's registry key.
#pragma once

// Fills settings and messageList from the registry; unreadable or out-of-range values keep
// their fields as they are.
void LoadSettings();

// Writes all nine values back.
void SaveSettings();
