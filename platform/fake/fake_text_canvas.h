// Scripted state of the fake text canvas service.
#pragma once

namespace fake {}  // namespace fake
