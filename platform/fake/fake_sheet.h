// Scripted state of the fake sheet service.
#pragma once

namespace fake {}  // namespace fake
