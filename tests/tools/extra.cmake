# The level tool's test runs the real binary, so it needs the tool built first.
add_dependencies(tools_level_tool_test gorbulin-level)
