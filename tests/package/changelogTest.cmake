# The version and the releases the build reads from debian/changelog, on small changelogs:
# cmake -DMODULE=packaging/changelog.cmake -DSCRATCH=DIR -P changelogTest.cmake

cmake_minimum_required(VERSION 3.16)
include(${MODULE})

# The refusals run in a second cmake, since a refused version ends the run that reads it.
if(DEFINED READ_VERSION_OF)
  nubelora_changelog_version(${READ_VERSION_OF} version)
  return()
endif()

function(expect what got wanted)
  if(NOT "${got}" STREQUAL "${wanted}")
    message(SEND_ERROR "${what}: got '${got}', wanted '${wanted}'")
  endif()
endfunction()

file(MAKE_DIRECTORY ${SCRATCH})
# A Debian revision of 1.1.0 on top: 1.1.0 dates from its first entry, with a one-digit day.
file(WRITE ${SCRATCH}/three-entries "nubelora (1.1.0-2) unstable; urgency=medium

  * Rebuilt.

 -- A Packager <a@example.org>  Wed, 03 Feb 2027 10:00:00 +0000

nubelora (1.1.0-1) unstable; urgency=medium

  * New release.

 -- A Packager <a@example.org>  Mon, 1 Feb 2027 10:00:00 +0100

nubelora (1.0.0-1) unstable; urgency=medium

  * First release.

 -- A Packager <a@example.org>  Wed, 23 Dec 2026 12:00:00 +0000
")
nubelora_changelog_version(${SCRATCH}/three-entries version)
expect("the version" "${version}" "1.1.0")
nubelora_changelog_releases(${SCRATCH}/three-entries 1.1.0 releases date)
expect("the release date" "${date}" "2027-02-01")
expect("the releases" "${releases}"
  "<release version=\"1.1.0\" date=\"2027-02-01\"/>\n    <release version=\"1.0.0\" date=\"2026-12-23\"/>")

# Versions CMake's project() cannot take: a tilde, an epoch, letters.
foreach(refused "1.1~rc1-1" "1:1.0.0-1" "1.0a-1" "1.0.0.0.0-1")
  file(WRITE ${SCRATCH}/refused "nubelora (${refused}) unstable; urgency=medium\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DMODULE=${MODULE} -DREAD_VERSION_OF=${SCRATCH}/refused
      -P ${CMAKE_CURRENT_LIST_FILE}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(status EQUAL 0)
    message(SEND_ERROR "the version ${refused} was taken")
  endif()
endforeach()
