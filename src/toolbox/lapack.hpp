// The LAPACK routines the toolbox calls, with the Fortran calling
// convention: every argument by address, and one hidden length argument per
// character argument, appended after the others.
#pragma once

#include <cstddef>
#include <cstdint>

namespace olgui::lapack {

// Fortran INTEGER of the reference LAPACK (LP64).
using Int = int32_t;

extern "C" {

// Solves A X = B (or its transpose) by LU with partial pivoting, with an
// estimate of the condition and iterative refinement of the solution.
void dgesvx_(const char* fact, const char* trans, const Int* n, const Int* nrhs, double* a,
             const Int* lda, double* af, const Int* ldaf, Int* ipiv, char* equed, double* r,
             double* c, double* b, const Int* ldb, double* x, const Int* ldx, double* rcond,
             double* ferr, double* berr, double* work, Int* iwork, Int* info, std::size_t fact_len,
             std::size_t trans_len, std::size_t equed_len);

// Solves A X = B for a symmetric positive-definite band matrix A by
// Cholesky factorisation; A is overwritten by its factor.
void dpbsv_(const char* uplo, const Int* n, const Int* kd, const Int* nrhs, double* ab,
            const Int* ldab, double* b, const Int* ldb, Int* info, std::size_t uplo_len);

// Solves A X = B by LU with partial pivoting; A is overwritten by its factors.
void dgesv_(const Int* n, const Int* nrhs, double* a, const Int* lda, Int* ipiv, double* b,
            const Int* ldb, Int* info);

// The LU factorisation with partial pivoting of a general matrix, in place.
void dgetrf_(const Int* m, const Int* n, double* a, const Int* lda, Int* ipiv, Int* info);

// Solves A X = B (or its transpose) with the factors of dgetrf_.
void dgetrs_(const char* trans, const Int* n, const Int* nrhs, const double* a, const Int* lda,
             const Int* ipiv, double* b, const Int* ldb, Int* info, std::size_t trans_len);

// The least-squares solution of an overdetermined A X = B by QR; A and B are overwritten.
void dgels_(const char* trans, const Int* m, const Int* n, const Int* nrhs, double* a,
            const Int* lda, double* b, const Int* ldb, double* work, const Int* lwork, Int* info,
            std::size_t trans_len);

// The singular value decomposition A = U S V^T; A is overwritten.
void dgesvd_(const char* jobu, const char* jobvt, const Int* m, const Int* n, double* a,
             const Int* lda, double* s, double* u, const Int* ldu, double* vt, const Int* ldvt,
             double* work, const Int* lwork, Int* info, std::size_t jobu_len,
             std::size_t jobvt_len);

} // extern "C"

} // namespace olgui::lapack
