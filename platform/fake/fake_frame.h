// Scripted state of the fake frame service.
#pragma once

namespace fake {}  // namespace fake
