# The identity the build reads from upstream.txt, on small files of its own:
# cmake -DMODULE=packaging/upstream.cmake -DSCRATCH=DIR -P upstreamTest.cmake

cmake_minimum_required(VERSION 3.16)
include(${MODULE})

# The refusals run in a second cmake, since a refused file ends the run that reads it.
if(DEFINED READ)
  nubelora_read_upstream(${READ})
  return()
endif()

function(expect what got wanted)
  if(NOT "${got}" STREQUAL "${wanted}")
    message(SEND_ERROR "${what}: got '${got}', wanted '${wanted}'")
  endif()
endfunction()

set(IDENTITY "Homepage: https://games.example.org/nubelora
Contact: A Developer <a@example.org>
AppStream-Id: org.example.games.nubelora
Developer-Id: org.example.games
")

file(MAKE_DIRECTORY ${SCRATCH})
# A release candidate on top of a release; comments and blank lines between.
file(WRITE ${SCRATCH}/candidate "# comment
Release: 1.1.0-rc1 2027-02-01

Release: 1.0.0 2026-12-23
${IDENTITY}")
nubelora_read_upstream(${SCRATCH}/candidate)
expect("the version" "${NUBELORA_VERSION}" "1.1.0-rc1")
expect("the project version" "${NUBELORA_PROJECT_VERSION}" "1.1.0")
expect("the release date" "${NUBELORA_RELEASE_DATE}" "2027-02-01")
expect("the releases" "${NUBELORA_RELEASES}"
  "<release version=\"1.1.0-rc1\" date=\"2027-02-01\"/>\n    <release version=\"1.0.0\" date=\"2026-12-23\"/>")
expect("the home page" "${NUBELORA_HOMEPAGE}" "https://games.example.org/nubelora/")
expect("the contact" "${NUBELORA_CONTACT}" "A Developer <a@example.org>")
expect("the AppStream id" "${NUBELORA_APPSTREAM_ID}" "org.example.games.nubelora")
expect("the developer id" "${NUBELORA_DEVELOPER_ID}" "org.example.games")

# Files the build must refuse: no release, a version that is not one, a date that is not one, a
# home page that is no address, an id that is no reverse domain name, a field missing.
set(refusals
  "no release|${IDENTITY}"
  "an epoch|Release: 1:1.0.0 2026-12-23\n${IDENTITY}"
  "a bare word|Release: latest 2026-12-23\n${IDENTITY}"
  "a day first|Release: 1.0.0 23-12-2026\n${IDENTITY}"
  "a bare host|Release: 1.0.0 2026-12-23\nHomepage: nubelora.example\nContact: x\nAppStream-Id: a.b\nDeveloper-Id: a.b\n"
  "a spaced id|Release: 1.0.0 2026-12-23\nHomepage: https://a.b/\nContact: x\nAppStream-Id: a b\nDeveloper-Id: a.b\n"
  "no contact|Release: 1.0.0 2026-12-23\nHomepage: https://a.b/\nAppStream-Id: a.b\nDeveloper-Id: a.b\n")
foreach(refusal IN LISTS refusals)
  string(REPLACE "|" ";" parts "${refusal}")
  list(GET parts 0 name)
  list(GET parts 1 text)
  string(REPLACE "\\n" "\n" text "${text}")
  file(WRITE ${SCRATCH}/refused "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DMODULE=${MODULE} -DREAD=${SCRATCH}/refused
      -P ${CMAKE_CURRENT_LIST_FILE}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(status EQUAL 0)
    message(SEND_ERROR "a file with ${name} was taken")
  endif()
endforeach()
