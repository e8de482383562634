// Registry persistence of the settings and the message list.
#include "config/persistence.h"

void LoadSettings() {}

void SaveSettings() {}
