"""The staged controller put into a folder of its own, laid out as the stage
is (the scripts that run the real program keep its settings out of the
build's stage this way).

The program and the modules it loads on first use (audio, video) are hard
links where the folder is on the build's file system (a sanitized program
weighs hundreds of megabytes), copies elsewhere; the stage's shared folders
are linked beside the program folder: the resources and profile library it
finds through its own folder, and lib, where its RUNPATH ($ORIGIN/../lib)
finds the translation library.
"""

import os
import shutil

SHARED = ("common", "Tessary", "lib")


def link_or_copy(source, target):
    try:
        os.link(source, target)
    except OSError:
        shutil.copy2(source, target)


def place_staged_controller(build, stage):
    """Lays out stage/Zentrova5 from the build's stage; returns the program."""
    source = os.path.join(build, "stage", "Zentrova5")
    target = os.path.join(stage, "Zentrova5")
    os.makedirs(target)
    modules = sorted(n for n in os.listdir(source) if n.startswith("libZen") and n.endswith(".so"))
    for name in ["Zentrova5"] + modules:
        link_or_copy(os.path.join(source, name), os.path.join(target, name))
    for shared in SHARED:
        # A build from before the library was staged has no lib folder (its
        # programs point into the build tree).
        if os.path.exists(os.path.join(build, "stage", shared)):
            os.symlink(os.path.join(build, "stage", shared), os.path.join(stage, shared))
    return os.path.join(target, "Zentrova5")
