# Runs PROGRAM with the arguments in ARGS (a ;-list) and passes when it refuses them the way every
# program of the game does: exit status 2, and on standard error the reason and a usage line.
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 2)
    message(FATAL_ERROR "${PROGRAM} ${ARGS}: exit status ${status}, not 2\n${out}${err}")
endif()
if(NOT err MATCHES "usage: ")
    message(FATAL_ERROR "${PROGRAM} ${ARGS}: no usage line on standard error\n${err}")
endif()
if(DEFINED EXPECT AND NOT err MATCHES "${EXPECT}")
    message(FATAL_ERROR "${PROGRAM} ${ARGS}: the message does not say \"${EXPECT}\"\n${err}")
endif()
