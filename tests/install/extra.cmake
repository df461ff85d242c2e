# The installed game: the executable with its data folder beside it.
add_test(NAME install_layout COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${PROJECT_BINARY_DIR})
