import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';

const reactFree = ['react', 'react-dom', 'react/*', 'lucide-react', '@xyflow/react'];
const features = ['chat', 'settings', 'flow', 'knowledge', 'coding', 'diagnostics', 'catalogs', 'connectors'];
const featureInternals = features.map((f) => `**/${f}/*`);

export default tseslint.config(
  { ignores: ['dist', 'node_modules', 'shell', 'coverage'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    languageOptions: { globals: { ...globals.browser } },
  },
  {
    files: ['**/*.mjs', '**/*.cjs', 'e2e/**', 'bench/**', '*.config.{js,ts}', '.ci/**'],
    languageOptions: { globals: { ...globals.node } },
  },
  {
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'warn',
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  // The bridge client is plain TypeScript: no React, no views.
  {
    files: ['src/api/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': ['error', { patterns: [...reactFree, '../kit*', '../chat*', '../settings*', '../flow*', '../fakeBridge*', '../App*'] }],
    },
  },
  // The kit sees only the client's types.
  {
    files: ['src/kit/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': ['error', { patterns: features.map((f) => `../${f}*`).concat(['../App*', '../fakeBridge*']) }],
    },
  },
  // Features reach each other only through their index.
  ...features.map((f) => ({
    files: [`src/${f}/**/*.{ts,tsx}`],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: featureInternals
            .filter((p) => !p.includes(`/${f}/`))
            .map((p) => ({ group: [p, `!**/${p.split('/')[1]}/index`], message: 'import the feature index' })),
        },
      ],
    },
  })),
  {
    files: ['**/*.test.{ts,tsx}', 'e2e/**', 'bench/**'],
    rules: { '@typescript-eslint/no-explicit-any': 'off', '@typescript-eslint/no-non-null-assertion': 'off' },
  },
);
