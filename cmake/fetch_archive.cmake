# zs_fetch_archive(<problem_var> <what> <url> <sha256> <file>)
#
# Makes <file> the archive at <url> whose SHA-256 is <sha256>: a file there
# with that sum is kept, any other is downloaded again. Sets <problem_var>
# to what went wrong, in one line, or to nothing.
#
# FetchContent stops with the whole log of a failed download, so where it
# would fetch, the archive is fetched here first with file(DOWNLOAD), whose
# failure can be told in one line, and FetchContent is handed that file.
function(zs_fetch_archive problem_var what url sha256 file)
  set(problem "")
  set(sum "")
  if(EXISTS "${file}")
    file(SHA256 "${file}" sum)
  endif()
  if(NOT sum STREQUAL sha256)
    message(STATUS "${what} is not installed: fetching ${url}")
    file(DOWNLOAD "${url}" "${file}" STATUS status TIMEOUT 300 INACTIVITY_TIMEOUT 30)
    list(GET status 0 code)
    if(NOT code EQUAL 0)
      list(GET status 1 problem)
    else()
      file(SHA256 "${file}" sum)
      if(NOT sum STREQUAL sha256)
        set(problem "its SHA-256 is ${sum}, not ${sha256}")
      endif()
    endif()
  endif()
  if(problem)
    file(REMOVE "${file}")
  endif()
  set(${problem_var} "${problem}" PARENT_SCOPE)
endfunction()
