// Settings and messages kept in the current user's registry key.
#pragma once

// Fills settings and messageList from the registry key, creating the key when it is missing;
// a value that is missing, unreadable or out of range keeps its field as it is.
void LoadSettings();

// Writes every value back, each as the fields hold it; a failed write does not stop the ones
// after it. False when the key could not be opened or any value could not be kept.
bool SaveSettings();
