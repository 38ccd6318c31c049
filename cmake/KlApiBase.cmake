# The backend's base address is fixed at build time. Plain http is allowed only to a
# loopback host: the token and the password must never cross a network in the clear.
set(KL_API_BASE "http://127.0.0.1:8787" CACHE STRING "Absolute base URL of the community backend, no trailing slash")

function(kl_check_api_base value)
  if(NOT value MATCHES "^(https?)://(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9.-]+)(:[0-9]+)?$")
    message(FATAL_ERROR "KL_API_BASE='${value}' is not an absolute URL of the form scheme://host[:port] without a path or trailing slash")
  endif()
  set(scheme "${CMAKE_MATCH_1}")
  set(host "${CMAKE_MATCH_2}")
  if(scheme STREQUAL "http")
    string(TOLOWER "${host}" host)
    if(NOT (host STREQUAL "localhost" OR host STREQUAL "[::1]" OR host MATCHES "^127\\.[0-9]+\\.[0-9]+\\.[0-9]+$"))
      message(FATAL_ERROR "KL_API_BASE='${value}': plain http is only allowed to a loopback host; use https")
    endif()
  endif()
endfunction()

kl_check_api_base("${KL_API_BASE}")
