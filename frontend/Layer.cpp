// keeps the layer non-empty until its components arrive
