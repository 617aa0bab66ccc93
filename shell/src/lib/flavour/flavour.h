#pragma once
// Which build this is. A development build opens its windows on the
// development server of the interface (hot reload); a release build on the
// embedded assets. CMake picks the one source that answers (option TOVI_DEV).

namespace tovi {

enum class BuildFlavour { kRelease, kDevelopment };

BuildFlavour build_flavour();

}  // namespace tovi
