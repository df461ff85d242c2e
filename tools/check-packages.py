#!/usr/bin/env python3
"""check-packages.py: checks that everything a build used from the system comes from a Debian
package that tools/install-deps.sh installs, itself or as one of its dependencies.

What a build used: every system header named in the compiler's dependency files (*.d) under the
build folder, every library on the link lines (link.txt) and every further system file given
with --file (for example the fonts the asset generator reads). Each is mapped to the package
that owns it (dpkg's file lists) and checked against the closure of the script's packages over
Depends and Pre-Depends (dpkg's status file: only what is installed here, so no package lists
and no network are needed). The C library and the compiler's own runtime are not checked: every
compiler brings them.

  check-packages.py --build-dir DIR [--test] [--object-dir D ...] [--file F ...]
                    [--inputs-of PROGRAM ...] [--without PKG] [--expect-missing PKG]

--test          checks against the script's --test set (default: its plain, run-time set)
--object-dir D  checks only these target folders (CMakeFiles/<target>.dir) instead of all of DIR
--inputs-of P   also checks the files that program P lists with its --inputs option
--without PKG   acts as if the script did not name PKG
--expect-missing PKG
                inverts the verdict: succeeds only if the check fails and names PKG (shows that
                the check catches a package missing from the script)
Exit status: 0 all used packages are installed by the script, 1 some are not, 2 bad usage.
"""

import argparse
import glob
import os
import re
import subprocess
import sys

# Packages every C and C++ compiler brings along; what they provide is not the project's choice.
TOOLCHAIN = re.compile(
    r"^(libc6|libc6-dev|libc-dev-bin|linux-libc-dev|libcrypt1|libcrypt-dev|libgcc-s1|"
    r"libstdc\+\+6|libstdc\+\+-\d+-dev|libgcc-\d+-dev|gcc-\d+|g\+\+-\d+|cpp-\d+|"
    r"lib(asan|ubsan|tsan|lsan|atomic|gomp|itm|quadmath|hwasan)\d+)$")

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def merged_usr(path):
    """The /usr-merged spelling of a path: /lib/x.so and /usr/lib/x.so are the same file."""
    path = os.path.normpath(path)
    for top in ("/lib", "/lib64", "/bin", "/sbin", "/libx32", "/lib32"):
        if path == top or path.startswith(top + "/"):
            return "/usr" + path
    return path


def file_owners():
    """Maps every file path that an installed package owns to that package."""
    owners = {}
    for listing in glob.glob("/var/lib/dpkg/info/*.list"):
        package = os.path.basename(listing)[:-len(".list")].split(":")[0]
        with open(listing, encoding="utf-8", errors="replace") as f:
            for line in f:
                path = line.rstrip("\n")
                if path and path != "/.":
                    owners.setdefault(merged_usr(path), package)
    return owners


def owner_of(path, owners):
    for candidate in (path, os.path.realpath(path)):
        package = owners.get(merged_usr(candidate))
        if package:
            return package
    return None


def installed_packages():
    """Reads dpkg's status file: {package: [dependency groups]}, and {virtual: [providers]}."""
    packages, provides = {}, {}
    with open("/var/lib/dpkg/status", encoding="utf-8", errors="replace") as f:
        text = f.read()
    for paragraph in text.split("\n\n"):
        fields, key = {}, None
        for line in paragraph.split("\n"):
            if line.startswith((" ", "\t")) and key:
                fields[key] += " " + line.strip()
            elif ":" in line:
                key, value = line.split(":", 1)
                fields[key] = value.strip()
        name = fields.get("Package")
        if not name or "install ok installed" not in fields.get("Status", ""):
            continue
        groups = []
        for key in ("Pre-Depends", "Depends"):
            for group in filter(None, (g.strip() for g in fields.get(key, "").split(","))):
                groups.append([re.split(r"[\s(:]", alt.strip())[0] for alt in group.split("|")])
        packages[name] = groups
        for virtual in filter(None, (p.strip() for p in fields.get("Provides", "").split(","))):
            provides.setdefault(re.split(r"[\s(]", virtual)[0], []).append(name)
    return packages, provides


def closure(roots, packages, provides):
    """Every package apt installs along with roots on a fresh machine: for each dependency the
    first alternative that is installed here (apt takes the first one it can)."""
    seen, todo, unknown = set(), list(roots), []
    while todo:
        name = todo.pop()
        if name in seen:
            continue
        if name not in packages:
            if name in provides:
                seen.add(name)
                todo.extend(provides[name])
                continue
            unknown.append(name)
            continue
        seen.add(name)
        for group in packages[name]:
            for alternative in group:
                if alternative in packages or alternative in provides:
                    todo.append(alternative)
                    break
    return seen, unknown


def used_files(build_dir, object_dirs):
    """System files named by dependency files and link lines: {path: a place that used it}."""
    roots = object_dirs or [build_dir]
    own_trees = (SOURCE_ROOT + os.sep, os.path.abspath(build_dir) + os.sep)
    used = {}
    for root in roots:
        for folder, _, names in os.walk(root):
            for name in names:
                path = os.path.join(folder, name)
                if name.endswith(".d"):
                    for token in dependency_tokens(path):
                        used.setdefault(os.path.normpath(token), path)
                elif name == "link.txt":
                    for library in link_libraries(path):
                        used.setdefault(library, path)
    return {p: where for p, where in used.items()
            if p.startswith("/") and not p.startswith(own_trees)}


def dependency_tokens(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read().replace("\\\n", " ")
    for token in text.split():
        token = token.rstrip(":")
        if token.startswith("/") and not token.endswith(".o"):
            yield token


LIBRARY_DIRS = ("/usr/lib/x86_64-linux-gnu", "/lib/x86_64-linux-gnu", "/usr/lib", "/lib")


def link_libraries(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        tokens = f.read().split()
    for token in tokens:
        if token.startswith("-l") and len(token) > 2:
            for folder in LIBRARY_DIRS:
                for suffix in (".so", ".a"):
                    candidate = os.path.join(folder, "lib" + token[2:] + suffix)
                    if os.path.exists(candidate):
                        yield candidate
                        break
                else:
                    continue
                break
        elif token.startswith("/") and re.search(r"\.(so(\.\d+)*|a)$", token):
            yield token


def script_packages(test):
    command = [os.path.join(SOURCE_ROOT, "tools", "install-deps.sh"), "--list"]
    if test:
        command.append("--test")
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout.split()


def check(args):
    named = [p for p in script_packages(args.test) if p != args.without]
    packages, provides = installed_packages()
    covered, unknown = closure(named, packages, provides)
    problems = [f"install-deps.sh names {name}, which is not installed here "
                f"(run tools/install-deps.sh{' --test' if args.test else ''} first)"
                for name in unknown]

    used = used_files(args.build_dir, args.object_dir)
    for path in args.file:
        used.setdefault(path, "--file")
    owners = file_owners()
    missing = {}
    for path, where in sorted(used.items()):
        package = owner_of(path, owners)
        if package is None:
            problems.append(f"{path} (used by {where}) belongs to no Debian package")
        elif package not in covered and not TOOLCHAIN.match(package):
            missing.setdefault(package, (path, where))
    for package, (path, where) in sorted(missing.items()):
        problems.append(f"{package} is used but not installed by install-deps.sh"
                        f"{' --test' if args.test else ''}: {path} (used by {where})")
    return len(used), problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--test", action="store_true")
    parser.add_argument("--object-dir", action="append", default=[])
    parser.add_argument("--file", action="append", default=[])
    parser.add_argument("--inputs-of", action="append", default=[])
    parser.add_argument("--without")
    parser.add_argument("--expect-missing")
    try:
        args = parser.parse_args()
    except SystemExit as exit_:
        sys.exit(2 if exit_.code else 0)
    if args.expect_missing:
        args.without = args.expect_missing
    for program in args.inputs_of:
        listed = subprocess.run([program, "--inputs"], check=True, capture_output=True, text=True)
        args.file.extend(listed.stdout.split("\n")[:-1])
    count, problems = check(args)
    for line in problems:
        print(line)
    if args.expect_missing:
        caught = any(line.startswith(args.expect_missing + " ") for line in problems)
        print(f"without {args.expect_missing}: " + ("caught" if caught else "NOT caught"))
        sys.exit(0 if caught else 1)
    print(f"{count} system files checked, {len(problems)} problems")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
