-- score-bench.lua: wrk script for tools/score-bench.sh. Each wrk thread walks its own share of
-- the request paths in the file given after "--", so no two threads send the same line.
local paths = {}
local threads = {}
local counter = 0

function setup(thread)
  thread:set("id", counter)
  counter = counter + 1
  table.insert(threads, thread)
end

function init(args)
  for line in io.lines(args[1]) do paths[#paths + 1] = line end
  step = tonumber(args[2]) or 1
  next_index = id
end

function request()
  local path = paths[(next_index % #paths) + 1]
  next_index = next_index + step
  return wrk.format("GET", path)
end
