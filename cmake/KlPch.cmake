# Precompiled headers for the heavy third-party headers (Qt, GoogleTest, cpp-httplib, nlohmann).
# Most test executables have one source file, so a header set pays only when it is compiled once
# and reused by many targets. Reuse needs the same definitions and flags in every target of a
# family; kl_add_test makes them the same (see KlTesting.cmake) and each family's header set is
# compiled by a small owner target of the same kind as its users.
# A family's set may hold one of our own headers that all its users include (the server tests'
# test server). CMake 3.25 rewrites a set's cmake_pch.hxx without a newer time when the set
# changes, so an existing build keeps the old precompiled header and its users then fail
# ("has been modified since the precompiled header"): touch that cmake_pch.hxx once.
option(KL_PCH "Precompile the heavy third-party headers" ON)

set(KL_PCH_QT_CORE
  <QtCore/QByteArray> <QtCore/QHash> <QtCore/QJsonArray> <QtCore/QJsonDocument>
  <QtCore/QJsonObject> <QtCore/QList> <QtCore/QObject> <QtCore/QPointer> <QtCore/QString>
  <QtCore/QStringList> <QtCore/QTimer> <functional> <memory> <optional>)
set(KL_PCH_QT_WIDGETS ${KL_PCH_QT_CORE}
  <QtGui/QColor> <QtGui/QFont> <QtGui/QFontMetrics> <QtGui/QPainter> <QtGui/QPainterPath>
  <QtWidgets/QAbstractButton> <QtWidgets/QBoxLayout> <QtWidgets/QLabel> <QtWidgets/QLineEdit>
  <QtWidgets/QScrollArea> <QtWidgets/QWidget>)
set(KL_PCH_QT_TEST ${KL_PCH_QT_WIDGETS}
  <QtNetwork/QNetworkAccessManager> <QtNetwork/QNetworkReply> <QtTest/QSignalSpy>
  <QtTest/QTest> <QtWidgets/QApplication>)
set(KL_PCH_GTEST <gtest/gtest.h> <algorithm> <array> <cstdint> <functional> <map> <memory>
  <optional> <random> <set> <sstream> <string> <string_view> <vector>)
set(KL_PCH_SERVER_TEST ${KL_PCH_GTEST} <httplib.h> <nlohmann/json.hpp> <chrono> <thread>)
set(KL_PCH_SERVER <nlohmann/json.hpp> <algorithm> <chrono> <cstdint> <functional> <map>
  <memory> <mutex> <optional> <string> <string_view> <vector>)

# Precompiles `headers` for `target` alone (a library of many sources).
function(kl_precompile target)
  if(KL_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# Lets `target` use the header set of another target with the same definitions and flags. The
# owner may be defined later in the tree, so the link is made once every folder has been read.
function(kl_precompile_like target owner)
  if(KL_PCH)
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL
      target_precompile_headers [[${target}]] REUSE_FROM [[${owner}]])")
  endif()
endfunction()

# Qt's test library without the definitions it gives each folder (QT_TESTCASE_SOURCEDIR and
# QT_TESTCASE_BUILDDIR, which only QFINDTESTDATA reads), so that all Qt tests can share one
# precompiled header.
function(kl_add_qttest)
  add_library(kl_qttest INTERFACE)
  target_include_directories(kl_qttest SYSTEM INTERFACE
    $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(kl_qttest INTERFACE QT_TESTLIB_LIB)
  target_link_libraries(kl_qttest INTERFACE $<LINK_ONLY:Qt6::Test> Qt6::Core)
endfunction()

# The owner of a test family's header set: an executable like the tests themselves, linking
# what every test of the family links, with nothing of its own to build but the headers.
function(kl_add_pch_family family)
  cmake_parse_arguments(F "" "" "LIBS;HEADERS" ${ARGN})
  if(NOT KL_PCH)
    return()
  endif()
  set(source "${CMAKE_CURRENT_BINARY_DIR}/kl_pch_${family}.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "int main() { return 0; }\n")
  add_executable(kl_pch_${family} "${source}")
  target_link_libraries(kl_pch_${family} PRIVATE ${F_LIBS})
  set_target_properties(kl_pch_${family} PROPERTIES AUTOMOC OFF)
  target_precompile_headers(kl_pch_${family} PRIVATE ${F_HEADERS})
endfunction()

# ccache caches compiles that use a precompiled header only when told that the header's
# definitions and time macros may be ignored (they are the same for every user of a family).
if(KL_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$")
  set(CMAKE_CXX_COMPILER_LAUNCHER
    ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
