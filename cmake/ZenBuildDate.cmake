# Run at every build (cmake -DOUTPUT=file -DFUNCTION=name -P ZenBuildDate.cmake):
# writes a source whose function answers the day of the build in the
# compiler's date form ("Dec 07 2026"). The file is rewritten only when the
# day changes, so a build on the same day recompiles and relinks nothing.
# SOURCE_DATE_EPOCH, when set, stands for the day, as for any reproducible build.
string(TIMESTAMP _month "%m")
string(TIMESTAMP _day_year "%d %Y")
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
math(EXPR _index "${_month} - 1")
list(GET _months ${_index} _name)
set(_content "// Generated at every build by ZenBuildDate.cmake.\nconst char *${FUNCTION}()\n{\n    return \"${_name} ${_day_year}\";\n}\n")
set(_old "")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" _old)
endif()
if(NOT _old STREQUAL _content)
    file(WRITE "${OUTPUT}" "${_content}")
endif()
