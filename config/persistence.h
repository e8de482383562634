// Settings and messages kept in the current user's registry key.
#pragma once

// Fills settings and messageList from the registry key, creating the key when it is missing;
// a value that is missing, unreadable or out of range keeps its field as it is.
void LoadSettings();

// Writes all nine values back, each as the fields hold it; failures are ignored.
void SaveSettings();
