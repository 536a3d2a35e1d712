# Reads the game's version and its releases from debian/changelog, the one place they are written.

# The upstream part (before the Debian revision) of the latest entry's version, into out_var. CMake's
# project version is numbers and dots only, so an upstream version like 1.1~rc1 is refused.
function(nubelora_changelog_version changelog out_var)
  file(STRINGS ${changelog} head LIMIT_COUNT 1)
  if(NOT head MATCHES "^nubelora \\(([0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?)(-[^)]+)?\\) ")
    message(FATAL_ERROR "${changelog} must begin with an entry 'nubelora (X.Y.Z-R) ...' whose "
      "upstream version is numbers and dots, as CMake's project version is; it begins '${head}'")
  endif()
  set(${out_var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

set(NUBELORA_MONTH_NUMBERS Jan 01 Feb 02 Mar 03 Apr 04 May 05 Jun 06 Jul 07 Aug 08 Sep 09 Oct 10
  Nov 11 Dec 12)

# Each upstream release, newest first, as the metainfo's <release> lines into releases_var, and the
# date (YYYY-MM-DD) of release `version` into date_var. An upstream version dates from its oldest
# entry: the later ones are Debian revisions of the same release.
function(nubelora_changelog_releases changelog version releases_var date_var)
  file(STRINGS ${changelog} lines REGEX "^(nubelora \\(| -- )")
  set(versions)
  foreach(line IN LISTS lines)
    if(line MATCHES "^nubelora \\(([^)]+)\\)")
      string(REGEX REPLACE "-[^-]*$" "" entry_version "${CMAKE_MATCH_1}")
    elseif(line MATCHES ", ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
      set(year ${CMAKE_MATCH_3})
      set(day ${CMAKE_MATCH_1})
      string(LENGTH "${day}" day_length)
      if(day_length EQUAL 1)
        set(day 0${day})
      endif()
      list(FIND NUBELORA_MONTH_NUMBERS ${CMAKE_MATCH_2} month_index)
      if(month_index LESS 0)
        message(FATAL_ERROR "${changelog}: no month in '${line}'")
      endif()
      math(EXPR month_index "${month_index} + 1")
      list(GET NUBELORA_MONTH_NUMBERS ${month_index} month)
      if(NOT entry_version IN_LIST versions)
        list(APPEND versions ${entry_version})
      endif()
      set(date_of_${entry_version} ${year}-${month}-${day})
    endif()
  endforeach()
  if(NOT date_of_${version})
    message(FATAL_ERROR "${changelog} gives no date for release ${version}")
  endif()
  set(releases "")
  foreach(release IN LISTS versions)
    string(APPEND releases "    <release version=\"${release}\" date=\"${date_of_${release}}\"/>\n")
  endforeach()
  string(STRIP "${releases}" releases)
  set(${releases_var} "${releases}" PARENT_SCOPE)
  set(${date_var} ${date_of_${version}} PARENT_SCOPE)
endfunction()
