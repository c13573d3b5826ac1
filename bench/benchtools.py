# What the benchmark scripts share: building the programs they time, the
# generated trees, and installing the tools they time against.

import json
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def sudo():
    return [] if os.geteuid() == 0 else ["sudo"]


def install(who, packages):
    """Installs the Debian packages given, saying so as `who`."""
    if not packages:
        return
    print("%s: installing %s" % (who, " ".join(packages)), flush=True)
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo() + ["apt-get", "update", "-qq"], check=True, env=env)
    subprocess.run(sudo() + ["apt-get", "install", "-y", "-qq", "--no-install-recommends"] + packages,
                   check=True, env=env)


def build(build_dir, targets, jobs=None, reconfigure=False):
    """Builds `targets` in a release build of their own (configured once;
    `reconfigure` configures an existing one again, so that it finds what
    was installed since)."""
    if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                        "-DQUARVO_BUILD_BENCH=ON", "-DQUARVO_BUILD_TESTS=OFF"], check=True)
    elif reconfigure:
        subprocess.run(["cmake", build_dir], check=True, stdout=subprocess.DEVNULL)
    jobs = jobs or min(os.cpu_count() or 2, 6)
    subprocess.run(["cmake", "--build", build_dir, "--target"] + list(targets) + ["--parallel", str(jobs)],
                   check=True)


def has_target(build_dir, target):
    return (target + ":") in subprocess.run(["cmake", "--build", build_dir, "--target", "help"],
                                            capture_output=True, text=True).stdout


def quarvo_list(build_dir):
    return os.path.join(build_dir, "src", "cli", "quarvo-list")


def make_tree(dest, count, seed, flat=False):
    """The tree of bench/make-tree (made once, then reused); its entries."""
    cmd = [os.path.join(HERE, "make-tree"), "--count", str(count), "--seed", str(seed), dest]
    if flat:
        cmd.insert(1, "--flat")
    subprocess.run(cmd, check=True)
    with open(dest + ".stamp") as fh:
        return json.load(fh)["entries"]
