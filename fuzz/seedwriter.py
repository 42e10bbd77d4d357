"""Writes a seed corpus: one file NAME.bin per entry of a dict of byte strings."""
import os


def write_seeds(folder, seeds):
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name + '.bin'), 'wb') as seed:
            seed.write(data)
