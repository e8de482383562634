// Scripted state of the fake registry service.
#pragma once

namespace fake {}  // namespace fake
