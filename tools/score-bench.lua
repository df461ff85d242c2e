-- score-bench.lua: wrk script for tools/score-bench.sh. Each wrk thread walks its own share of
-- the request paths in the file given after "--", so no two threads send the same line. With
-- a third argument "forwarded", each request names a client address of its own in
-- X-Forwarded-For (the server trusts the loopback proxy), as players behind nginx would.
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
  forwarded = args[3] == "forwarded"
  next_index = id
end

function request()
  local path = paths[(next_index % #paths) + 1]
  local headers = nil
  if forwarded then
    local n = next_index % 16777216
    headers = {["X-Forwarded-For"] = string.format("10.%d.%d.%d", math.floor(n / 65536), math.floor(n / 256) % 256, n % 256)}
  end
  next_index = next_index + step
  return wrk.format("GET", path, headers)
end
