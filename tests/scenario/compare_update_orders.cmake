# cmake -DMATCH=<vorlin_match> -DSCENARIO=<file.vsc> -P compare_update_orders.cmake
#
# Plays the scenario with the updates asked client by client, as the engine
# does, and entity by entity across the clients, and fails unless both pass
# and the library gave the same answer to every (frame, client, entity).

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/ScriptInput.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/MatchFigures.cmake")

vrl_require_settings(compare_update_orders MATCH SCENARIO)

function(play label)
	vrl_play_match(${label} answers FIGURES "${VRL_MATCH_ANSWER_SET}" "[0-9]+ update answers"
		COMMAND "${MATCH}" --quiet --no-audit --digest ${ARGN} "${SCENARIO}")
	set(answers_${label} "${answers}" PARENT_SCOPE)
endfunction()

play(by_client)
play(by_entity --updates-by-entity)
if(NOT answers_by_client STREQUAL answers_by_entity)
	message(FATAL_ERROR "the order of asking changed the answers:\n  client by client: ${answers_by_client}\n  entity by entity: ${answers_by_entity}")
endif()
message(STATUS "the same answers in both orders: ${answers_by_client}")
