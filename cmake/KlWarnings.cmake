# Warnings for every target of ours, and the sanitizer build when asked.
add_compile_options(-Wall -Wextra)
add_compile_definitions(QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

if(KL_SANITIZE)
  set(KL_SAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${KL_SAN_FLAGS})
  add_link_options(${KL_SAN_FLAGS})
endif()
