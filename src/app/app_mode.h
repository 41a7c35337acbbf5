// The two modes of the shell.
#pragma once

namespace vtr {

enum class AppMode { FrontEnd, Flight };

}  // namespace vtr
