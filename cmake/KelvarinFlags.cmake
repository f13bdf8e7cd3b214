# One interface target carries the warnings and Qt strictness defines for every target.
add_library(kelvarin_flags INTERFACE)
target_compile_options(kelvarin_flags INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)
target_compile_definitions(kelvarin_flags INTERFACE
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
if(KELVARIN_WERROR)
    target_compile_options(kelvarin_flags INTERFACE -Werror)
endif()
if(KELVARIN_SANITIZE)
    target_compile_options(kelvarin_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(kelvarin_flags INTERFACE -fsanitize=address,undefined)
endif()
