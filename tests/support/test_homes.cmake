# Run by CTest once it knows the tests (TESTS, TEST_HOMES, TEST_ENVIRONMENT):
# each test gets a home of its own, made afresh, with the folders GTK writes
# into, so that no test finds what another left (the Open dialog's settings,
# the recently used files) and GTK finds where to put them. A test that names
# another home keeps its data folder. GTK 2's Open dialog leaks a folder name
# the one time it has to create its own settings folder; a user's home has it
# after the first run.
file(REMOVE_RECURSE "${TEST_HOMES}")
foreach(test IN LISTS TESTS)
  set(home "${TEST_HOMES}/${test}")
  file(MAKE_DIRECTORY "${home}/.config/gtk-2.0" "${home}/.local/share")
  set_tests_properties("${test}" PROPERTIES ENVIRONMENT
    "HOME=${home};XDG_DATA_HOME=${home}/.local/share;${TEST_ENVIRONMENT}")
endforeach()
