;;; zelscan.el --- M-x compile with zelscan -*- lexical-binding: t -*-

;; Load this file, then M-x compile RET zelscan --format=gcc PROG -rMAIN RET:
;; every finding with a position becomes a link to its file and line,
;; warnings shown as warnings.

;;; Code:

(require 'compile)

(defconst zelscan-compilation-regexp
  "^\\(.+?\\):\\([0-9]+\\): \\(?:error\\|\\(warning\\)\\): "
  "A finding of zelscan --format=gcc: file, line, and whether it is a warning.")

(add-to-list 'compilation-error-regexp-alist-alist
             `(zelscan ,zelscan-compilation-regexp 1 2 nil (3)))
(add-to-list 'compilation-error-regexp-alist 'zelscan)

(provide 'zelscan)
;;; zelscan.el ends here
