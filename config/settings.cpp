// The process-wide settings and message list.
#include "config/settings.h"

Settings settings;
MessageList messageList;

void ResetSettings() {
    settings = Settings{};
    messageList = MessageList{};
}
