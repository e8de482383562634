// Scripted state of the fake preview service.
#pragma once

namespace fake {}  // namespace fake
